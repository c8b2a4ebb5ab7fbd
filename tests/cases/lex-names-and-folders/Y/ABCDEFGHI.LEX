/* definitions */
E1:(A,B$)
E1:(A,B$)
e1:(a%,b$)
E1%:(A,B$)
E5:(A) B
PRINT
