! ANGLE BRACKET, LEFT AND RIGHT HAND, DRAWN IN INCHES
! MATERIAL : Aluminium 2mm
! SHEET : X48 Y24
! CLAMP : L8 M24 R40
G70 G90
G31 T1=3500 T3=10 T4=0.7 T5=0.1
G40 K0.2 ! kerf width, given in mm also in inch programs
G00 X1 Y1
G92 X0 Y0 ! this point is the datum of the left hand part
P12=0 ! 0 left hand, 1 right hand
N10 IF P12=1 GOTO 20
G41 F4000
GOTO 30
N20 G42 F4000 ! mirrored: the kerf goes to the other side
N30 G00 X0.75 Y4
G31 T2=3
G01 X1 Y4
G03 I-0.25 J0
G31 T2=0
G00 X4 Y0.75
G31 T2=3
G01 X4.25 Y0.75
G03 I-0.25 J0
G31 T2=0
G00 X-0.3 Y3
G31 T2=3
G01 X0 Y3
Y6
X1.5
Y2
G03 X2 Y1.5 I0.5 J0
G01 X6
Y0
X0
Y3
G31 T2=0
G40
G00 X0 Y0
P12=P12+1
IF P12=2 GOTO 40
G56 X20 ! right hand part 20 inches further along
M11 ! mirror in X
GOTO 10
N40 M10 G53
M50
M30
