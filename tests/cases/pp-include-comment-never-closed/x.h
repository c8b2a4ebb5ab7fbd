#if 1
XH /* open
