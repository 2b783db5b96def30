! NINE PLATES 300 X 200 WITH ONE REPOSITION
! MATERIAL : Mild Steel 1mm
! SHEET : X4000 Y1000
! CLAMP : L600 M2000 R3400
G71 G90
G40 K0.15
G30 T20=1 ! nest number, kept with the blocks only
G31 T1=1800 T3=0.5 T4=1.0 T5=0.3
G32 T6=900 T8=0.8 ! pierce power W and time s
G98 S400 X100 Y100
G98 S400 X500 Y100
G98 S400 X900 Y100
G98 S400 X1300 Y100
G98 S400 X1700 Y100
G98 S400 X2100 Y100
G98 S400 X2500 Y100
M00 ! take the parts out before the sheet is moved
G95 I-1500 J3 K3 ! pull the sheet 1500 mm back under the head
G04 K2 ! let the sheet settle
G98 S400 X2900 Y100
G98 S400 X3300 Y100
M87 ! open the clamps for unloading
M50
M30
