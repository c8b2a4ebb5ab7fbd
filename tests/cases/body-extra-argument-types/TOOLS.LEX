REST$:(N%,...)
ANY2:(X*,Y*)
