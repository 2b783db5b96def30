! NEW PROGRAM
! MATERIAL : Mild Steel 3mm
! SHEET : X1000 Y1000
! CLAMP : L200 M500 R800
G71 G90
G31 T1=2200 T3=0.8 T4=1.0 T5=0.5 ! power W, gas bar, stand-off mm, pierce s
G40 K0.2 ! kerf width mm
G00 X10 Y10
M30
