REM TOOLS.LEX - procedures of the TOOLS library, written in machine code
REM BEEPER: sounds a tone of F% hertz for D% hundredths of a second.
BEEPER:(F%,D%)
REM LOGMSG: writes its arguments, any number of any type, to the log.
LOGMSG:(M$,...)
REM CHKSUM%: gives a check sum of a text.
CHKSUM%:(S$)
