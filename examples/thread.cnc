/ Thread cycle: 3/8-20 external thread, 0.5 long, on a 0.375 inch diameter.
/ G33: X is the depth of the whole thread (negative: into the work), counted
/ from 0.05 below where the cycle starts; Z the end of each pass, K the lead
/ (1/20 inch), Q the number of passes.
G70    /Inch
G90    /Absolute Mode
S300
G00 X0.2375 Z0.1  / Clear of the thread, 0.05 above the diameter
G33 X-0.0407 Z-0.5 K0.05 Q5
G80    /Cancel the cycle
G00 X0.3 Z0.1
/ Return Tool to Start
M25
M02
