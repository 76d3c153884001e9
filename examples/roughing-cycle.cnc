/ Canned roughing cycle: G81 turns 0.09 off the radius of a 1 inch bar over
/ 1 inch length in cuts of 0.03, then a finishing pass; then a G82 groove.
/ G81 counts its depth from 0.05 below where it starts, G82 from 0.01 below.
G70    /Inch
G90    /Absolute Mode
G00 X0.55 Z0.05  / The cycle starts 0.05 above the bar's surface
G81 X-0.09 Z-1 I0.03 F50
G80    /Cancel the cycle
/ Finishing pass
G00 X0.405
G01 Z-1 F20
X0.5
G00 X0.415 Z-0.6  / 0.01 above the finished surface
G82 X-0.07 Z-0.12 K0.04 F10  / Groove 0.12 wide, 0.07 deep
G80
G00 X0.55 Z0.05
/ Return Tool to Start
M25
M02
