FIRST%:(A%,...)
ARR:(X(),Y$)
ANY:(Z*)
