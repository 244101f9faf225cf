# cmake -DROOTS=list-file -DSEARCH=list-file -DOUTPUT=... -P join_sources.cmake
# Joins C++ sources into one file that compiles alone: every root (one path a
# line of the ROOTS file), each after the project headers it includes,
# depth-first and each once, with the project's own #include lines and
# "#pragma once" taken out. Headers are found in the folders of the SEARCH file.
file(STRINGS "${ROOTS}" roots)
file(STRINGS "${SEARCH}" search)
set(joined "")
set(emitted "")

function(emit path)
    list(FIND emitted "${path}" seen)
    if(NOT seen EQUAL -1)
        return()
    endif()
    list(APPEND emitted "${path}")
    set(emitted "${emitted}" PARENT_SCOPE)
    file(READ "${path}" content)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${content}")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${include}")
        set(found "")
        foreach(folder IN LISTS search)
            if(found STREQUAL "" AND EXISTS "${folder}/${name}")
                set(found "${folder}/${name}")
            endif()
        endforeach()
        if(found STREQUAL "")
            message(FATAL_ERROR "${path}: ${name} is not in the project")
        endif()
        emit("${found}")
    endforeach()
    string(REGEX REPLACE "#include \"[^\"\n]+\"\n" "" content "${content}")
    string(REGEX REPLACE "#pragma once\n" "" content "${content}")
    get_filename_component(name "${path}" NAME)
    string(APPEND joined "// ---- ${name}\n${content}\n")
    set(joined "${joined}" PARENT_SCOPE)
    set(emitted "${emitted}" PARENT_SCOPE)
endfunction()

foreach(root IN LISTS roots)
    emit("${root}")
endforeach()
file(WRITE "${OUTPUT}.new"
     "// kav-check-testlib in one source file, joined from the checker's sources\n"
     "// when kav-check was built. It compiles alone, with no other header:\n"
     "//     c++ -std=c++20 -O2 -o kav-check-testlib kav-check-testlib.cpp\n\n"
     "${joined}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
