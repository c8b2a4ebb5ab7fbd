LONG&:(A&)
