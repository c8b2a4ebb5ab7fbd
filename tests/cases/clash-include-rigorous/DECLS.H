/* shared */

GLOBAL ARR%,G%
