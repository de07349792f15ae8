# User management: the accounts table, its data source and the add / edit dialog.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/user_management_content.cpp ${CMAKE_CURRENT_LIST_DIR}/user_management_content.h
  ${CMAKE_CURRENT_LIST_DIR}/user_data_source.cpp ${CMAKE_CURRENT_LIST_DIR}/user_data_source.h
  ${CMAKE_CURRENT_LIST_DIR}/user_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/user_dialog.h
  # Shared by the back-office sections (deletion question, field helpers, extra icons).
  ${CMAKE_CURRENT_LIST_DIR}/../../widgets/backoffice_kit.cpp ${CMAKE_CURRENT_LIST_DIR}/../../widgets/backoffice_kit.h)
