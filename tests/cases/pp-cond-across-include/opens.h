#if 1
IN1
