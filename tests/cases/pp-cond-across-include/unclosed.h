#ifdef _ZELSCAN
U2
