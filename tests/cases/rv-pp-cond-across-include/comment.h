C1 /* open
