# Registers the tests that run under Wine: the cross-compiled test programs
# (label wine) and Nopi.exe driven as a user would (label e2e).
