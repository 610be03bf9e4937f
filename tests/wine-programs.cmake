# Builds the Wine test programs in the cross build.
