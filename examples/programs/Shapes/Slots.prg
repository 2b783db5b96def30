! PLATE 350 X 120 WITH THREE SLOTS
! MATERIAL : Mild Steel 3mm
! SHEET : X=600 Y=300
! CLAMP : L100 M300 R500
G71 G90
G31 T1=2200 T3=0.8 T4=1.0 T5=0.5
G40 K0.2
! slots 60 x 20, written incrementally from the pierce point
G00 X120 Y110
G31 T2=3
G04 K0.3 ! let the pierce blow through
G91 G41 F1500
G01 Y-10
X20
G03 X0 Y20 I0 J10
G01 X-40
G03 X0 Y-20 I0 J-10
G01 X20
G90 G40
G31 T2=0
G00 X220 Y110
G31 T2=3
G04 K0.3
G91 G41 F1500
G01 Y-10
X20
G03 X0 Y20 I0 J10
G01 X-40
G03 X0 Y-20 I0 J-10
G01 X20
G90 G40
G31 T2=0
/G00 X320 Y110 ! the third slot is cut only while block skip is off
/G31 T2=3
/G04 K0.3
/G91 G41 F1500
/G01 Y-10
/X20
/G03 X0 Y20 I0 J10
/G01 X-40
/G03 X0 Y-20 I0 J-10
/G01 X20
/G90 G40
/G31 T2=0
M01 ! optional stop: check the slots before the outline is cut
! outline with 10 mm corner radii
G00 X40 Y100
G31 T2=3
G04 K0.3
G41 F2500
G01 X50 Y100
Y160
G02 X60 Y170 R10
G01 X390
G02 X400 Y160 R10
G01 Y60
G02 X390 Y50 R10
G01 X60
G02 X50 Y60 R10
G01 Y100
G40
G31 T2=0
M30
