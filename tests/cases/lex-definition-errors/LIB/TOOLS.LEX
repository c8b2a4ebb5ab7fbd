myext%:(a$,b%,c*,...)
MYEXT%:(X$,Y%,Z*,...)
MYEXT%:(A$)
MYEXT:(A$)
BAD:(A B)
BAD:(A(1))
BAD:(A) B
X=1
