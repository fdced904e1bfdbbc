# Every target's moc sees the project's own include folders only (see moc-project-headers.in).
get_target_property(CORVALENT_QT_MOC Qt6::moc LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-project-headers.in ${CMAKE_BINARY_DIR}/moc-project-headers
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)

function(corvalent_use_project_moc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc-project-headers)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvalent_use_project_moc(${subdir})
  endforeach()
endfunction()

corvalent_use_project_moc(${CMAKE_SOURCE_DIR})
