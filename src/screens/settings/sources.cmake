# Settings: the store profile form, theme and logo choices, paper size and printer with a test print.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_content.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_content.h)
