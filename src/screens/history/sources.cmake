# The order history section: the list of stored orders with reprint, void and settling a held order.
set(_history_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(app PRIVATE
  ${_history_dir}/order_history_content.cpp ${_history_dir}/order_history_content.h
  ${_history_dir}/order_card.cpp ${_history_dir}/order_card.h
  ${_history_dir}/stored_order_cart.cpp ${_history_dir}/stored_order_cart.h)

# The dashboard's figure cards and their layout (the dashboard content itself is listed with the shell).
target_sources(app PRIVATE
  ${_history_dir}/../dashboard/dashboard_panels.cpp ${_history_dir}/../dashboard/dashboard_panels.h
  ${_history_dir}/../dashboard/dashboard_cards.cpp ${_history_dir}/../dashboard/dashboard_cards.h)
