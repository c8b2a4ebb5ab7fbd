HELP:(A$)
