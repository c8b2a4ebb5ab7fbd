/* shared definitions */
#ifndef DEFS_H
#define DEFS_H
#define MAX 100
#define TWICE(a) ((a)*2)
#define AA BB
#define BB CC
#endif
