MYEXT&:(A$,...)
