E IN INC1
#include "f.h"
