HELP:(A$)
NOARG%:
ANY2:(X*,Y*)
REST$:(N%,...)
