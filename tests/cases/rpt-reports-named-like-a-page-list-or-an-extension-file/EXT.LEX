BEEP:(A%)
