#if 0
S2
