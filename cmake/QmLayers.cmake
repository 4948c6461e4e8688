# The layers of src/: every folder of src/ is one library with a rank, and a library links only
# libraries of a lower rank that were declared before it. So the link graph has no cycle by
# construction, and a call into a higher layer fails to link. The include rule is checked as part of
# the build (cmake/CheckLayers.cmake): a file may include headers of its own folder and of the
# folders of the libraries its library links, directly or through others, and nothing else of src/.
# The link rule is checked as well: each library is linked whole into a program of its own
# (<name>_link_check) with only the libraries it declares, which fails on any call outside them.
# System headers of the SDL family, FFmpeg and curl may be included only by the folders that declare
# them (SYSTEM_HEADERS). docs/layers.md describes the layers.

set_property(GLOBAL PROPERTY QM_LAYER_LIBS "")

# qm_layer_library(name folder rank [LINKS qm_libs...] [EXTERNAL other_libs...]
#                  [SYSTEM_HEADERS prefixes...])
# A static library of the .cpp files directly in src/<folder>; a folder without sources yet makes an
# interface library, so that the layers above can link it already.
function(qm_layer_library name folder rank)
    cmake_parse_arguments(L "" "" "LINKS;EXTERNAL;SYSTEM_HEADERS" ${ARGN})
    foreach(_dep IN LISTS L_LINKS)
        if(NOT TARGET ${_dep})
            message(FATAL_ERROR "${name} links ${_dep}, which is not a layer declared below it")
        endif()
        get_target_property(_dep_rank ${_dep} QM_LAYER_RANK)
        if(NOT _dep_rank OR NOT _dep_rank LESS rank)
            message(FATAL_ERROR "${name} (rank ${rank}) links ${_dep} (rank ${_dep_rank}): a library links only lower layers")
        endif()
    endforeach()
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
    if(_sources)
        add_library(${name} STATIC ${_sources})
        target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${L_LINKS} ${L_EXTERNAL})
        add_dependencies(${name} qm_layer_check)
        # The link check: every object of the library linked whole into a program with only the
        # libraries it declares, so a call into any other library is an undefined reference.
        add_executable(${name}_link_check "${CMAKE_SOURCE_DIR}/cmake/LinkCheckMain.cpp")
        target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${L_LINKS} ${L_EXTERNAL})
    endif()
    # The folders this library may include: its own and those of everything it links.
    set(_allowed "${folder}")
    foreach(_dep IN LISTS L_LINKS)
        get_target_property(_dep_allowed ${_dep} QM_LAYER_ALLOWED)
        list(APPEND _allowed ${_dep_allowed})
    endforeach()
    list(REMOVE_DUPLICATES _allowed)
    set_target_properties(${name} PROPERTIES QM_LAYER_RANK ${rank} QM_LAYER_FOLDER "${folder}"
        QM_LAYER_ALLOWED "${_allowed}" QM_LAYER_SYSTEM "${L_SYSTEM_HEADERS}")
    set_property(GLOBAL APPEND PROPERTY QM_LAYER_LIBS ${name})
endfunction()

# Writes the layer table the include check reads: one line per library,
# "folder|rank|allowed folders|allowed system header prefixes" (lists separated by commas).
function(qm_write_layer_table file)
    get_property(_libs GLOBAL PROPERTY QM_LAYER_LIBS)
    set(_text "")
    foreach(_lib IN LISTS _libs)
        get_target_property(_folder ${_lib} QM_LAYER_FOLDER)
        get_target_property(_rank ${_lib} QM_LAYER_RANK)
        get_target_property(_allowed ${_lib} QM_LAYER_ALLOWED)
        get_target_property(_system ${_lib} QM_LAYER_SYSTEM)
        if(NOT _system)
            set(_system "")
        endif()
        string(REPLACE ";" "," _allowed "${_allowed}")
        string(REPLACE ";" "," _system "${_system}")
        string(APPEND _text "${_folder}|${_rank}|${_allowed}|${_system}\n")
    endforeach()
    file(WRITE "${file}" "${_text}")
endfunction()

# Checks, once every directory has been read, that no library of the layers links a library of its
# own or a higher layer (a target_link_libraries added outside qm_layer_library included).
function(qm_check_layer_links)
    get_property(_libs GLOBAL PROPERTY QM_LAYER_LIBS)
    foreach(_lib IN LISTS _libs)
        get_target_property(_rank ${_lib} QM_LAYER_RANK)
        get_target_property(_type ${_lib} TYPE)
        set(_links "")
        get_target_property(_interface ${_lib} INTERFACE_LINK_LIBRARIES)
        if(_interface)
            list(APPEND _links ${_interface})
        endif()
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_private ${_lib} LINK_LIBRARIES)
            if(_private)
                list(APPEND _links ${_private})
            endif()
        endif()
        foreach(_link IN LISTS _links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
            if(TARGET ${_link})
                get_target_property(_link_rank ${_link} QM_LAYER_RANK)
                if(_link_rank AND NOT _link_rank LESS _rank)
                    message(FATAL_ERROR "${_lib} (rank ${_rank}) links ${_link} (rank ${_link_rank}): a library links only lower layers")
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()
