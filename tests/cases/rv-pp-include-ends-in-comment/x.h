XH /* open
more
