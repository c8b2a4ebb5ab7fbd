SELF
#include "self.h"
