# Lays down the initial password store in the program folder, only where there is none: the
# folder is a user's data once the program ran, and a changed password must survive a rebuild.
# Usage: cmake -DSOURCE=<store> -DDESTINATION=<program folder>/unins000.dll -P LayStore.cmake
if(NOT SOURCE OR NOT DESTINATION)
    message(FATAL_ERROR "LayStore.cmake needs SOURCE and DESTINATION")
endif()
if(NOT EXISTS "${DESTINATION}" AND NOT IS_SYMLINK "${DESTINATION}")
    file(COPY_FILE "${SOURCE}" "${DESTINATION}")
endif()
