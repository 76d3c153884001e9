G70
G90
(N)=0
#TOP (start here)
(N)=[(N)+1]
G01 X[0.5-(N)*0.01] Z-0.5 F20
G00 X0.6 Z0
/ a remark line
(ROUGHING PASS)
G71
G01 X12.7 Z-12.7 F100
G70
M02
