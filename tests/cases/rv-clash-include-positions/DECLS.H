/* shared */
GLOBAL G%,ARR%
