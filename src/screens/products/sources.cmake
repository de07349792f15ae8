# Products and categories: the catalogue list, the product dialog and the category dialog.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/product_list_content.cpp ${CMAKE_CURRENT_LIST_DIR}/product_list_content.h
  ${CMAKE_CURRENT_LIST_DIR}/product_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/product_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/category_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/category_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_ids.h)
