# The embedded files in the order the generated arrays number them: the seven
# pictures of each model, the twelve clips by sound number, the About
# picture, the palette and the tray icon, then the seven pictures of each
# model at twice the size, then the About picture at twice its size.
set(NOPI_ASSET_FILES "")
foreach(m 0 1)
    foreach(p body cloth eye0 eye1 eye2 mouth0 mouth1)
        list(APPEND NOPI_ASSET_FILES "model${m}/${p}.png")
    endforeach()
endforeach()
foreach(n 00 01 02 04 05 06 07 08 09 10 11 12)
    list(APPEND NOPI_ASSET_FILES "voice/clip${n}.ogg")
endforeach()
list(APPEND NOPI_ASSET_FILES about.bmp palette.bmp tray.ico)
foreach(m 0 1)
    foreach(p body cloth eye0 eye1 eye2 mouth0 mouth1)
        list(APPEND NOPI_ASSET_FILES "model${m}/2x/${p}.png")
    endforeach()
endforeach()
list(APPEND NOPI_ASSET_FILES about2x.bmp)
