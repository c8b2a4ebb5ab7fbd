BEEP%:(A%)
