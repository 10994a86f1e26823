# Sources are found by directory so that adding a file needs no edit of a shared list.
# A file is user-interface code when a directory of its path (below src/) is named "ui" or "view",
# or when it lies in feature/app; such files go to the gui target, everything else below the same
# roots to the headless targets.

function(skarnelio_collect_sources out_headless out_ui)
    set(headless)
    set(ui)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE files CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/src/${root}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${root}/*.h")
        foreach(file IN LISTS files)
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${file}")
            if(rel MATCHES "(^|/)(ui|view)/" OR rel MATCHES "^feature/app/")
                list(APPEND ui "${file}")
            else()
                list(APPEND headless "${file}")
            endif()
        endforeach()
    endforeach()
    set(${out_headless} "${headless}" PARENT_SCOPE)
    set(${out_ui} "${ui}" PARENT_SCOPE)
endfunction()
