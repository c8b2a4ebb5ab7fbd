HELP:(A$)
ANY:(X*)
