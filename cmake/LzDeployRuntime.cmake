# Run at install time (cmake -P or install(SCRIPT)): copies into the install
# folder the DLLs a Windows program needs, found from its own imports and, in
# turn, theirs (objdump -p), plus the Qt plugins its Qt modules load at run
# time, with the DLLs those need. DLLs found in none of the given folders are
# Windows' own and stay behind.
#
# Inputs: LZ_DEPLOY_PROGRAM (the installed .exe), LZ_DEPLOY_DESTINATION (the
# folder beside it), LZ_DEPLOY_SEARCH (folders that hold DLLs to ship),
# LZ_DEPLOY_QT_PLUGINS (Qt's plugins folder), LZ_DEPLOY_OBJDUMP.

cmake_policy(SET CMP0057 NEW) # if(IN_LIST) in a script run at install time

# Windows matches DLL names without regard to case; the build machine does not.
set(known_dlls "")
foreach(dir IN LISTS LZ_DEPLOY_SEARCH)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" key)
    if(NOT DEFINED dll_${key})
      set(dll_${key} "${dll}")
    endif()
  endforeach()
endforeach()

function(pe_imports file out)
  execute_process(COMMAND ${LZ_DEPLOY_OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LZ_DEPLOY_OBJDUMP} -p ${file} failed")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Qt's plugins are loaded, not imported: a program that imports Qt6Gui loads a
# platform plugin and the image formats, one that imports Qt6Widgets a style.
set(plugins "")
set(todo "${LZ_DEPLOY_PROGRAM}")
set(shipped "")
set(seen "")
while(todo)
  list(POP_FRONT todo file)
  pe_imports("${file}" names)
  foreach(name IN LISTS names)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${name}")
    if(NOT DEFINED dll_${name})
      continue()
    endif()
    list(APPEND shipped "${dll_${name}}")
    list(APPEND todo "${dll_${name}}")
    if(name STREQUAL "qt6gui.dll")
      file(GLOB found "${LZ_DEPLOY_QT_PLUGINS}/platforms/qwindows.dll"
                      "${LZ_DEPLOY_QT_PLUGINS}/imageformats/*.dll")
      list(APPEND plugins ${found})
      list(APPEND todo ${found})
    elseif(name STREQUAL "qt6widgets.dll")
      file(GLOB found "${LZ_DEPLOY_QT_PLUGINS}/styles/*.dll")
      list(APPEND plugins ${found})
      list(APPEND todo ${found})
    endif()
  endforeach()
endwhile()

foreach(dll IN LISTS shipped)
  message(STATUS "Deploying ${dll}")
  file(COPY "${dll}" DESTINATION "${LZ_DEPLOY_DESTINATION}")
endforeach()
foreach(plugin IN LISTS plugins)
  get_filename_component(kind "${plugin}" DIRECTORY)
  get_filename_component(kind "${kind}" NAME)
  message(STATUS "Deploying ${plugin}")
  # Qt looks for plugins in the program's own folder too, by kind.
  file(COPY "${plugin}" DESTINATION "${LZ_DEPLOY_DESTINATION}/${kind}")
endforeach()
