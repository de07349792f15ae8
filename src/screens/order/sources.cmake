# The order page's content: menu browser, cart panel, held orders and the checkout flow, with the shared
# checkout and receipt dialogs.
set(_order_dir ${CMAKE_CURRENT_LIST_DIR})
set(_src_dir ${CMAKE_CURRENT_LIST_DIR}/../..)

target_sources(selvane_core PRIVATE
  ${_src_dir}/services/cash_change.h
  ${_src_dir}/services/database/transaction_codes.cpp ${_src_dir}/services/database/transaction_codes.h)

target_sources(app PRIVATE
  ${_src_dir}/widgets/checkout_dialog.cpp ${_src_dir}/widgets/checkout_dialog.h
  ${_src_dir}/widgets/receipt_dialog.cpp ${_src_dir}/widgets/receipt_dialog.h
  ${_src_dir}/widgets/receipt_printer.cpp ${_src_dir}/widgets/receipt_printer.h
  ${_order_dir}/order_content.cpp ${_order_dir}/order_content.h
  ${_order_dir}/order_icons.cpp ${_order_dir}/order_icons.h
  ${_order_dir}/order_top_bar.cpp ${_order_dir}/order_top_bar.h
  ${_order_dir}/category_strip.cpp ${_order_dir}/category_strip.h
  ${_order_dir}/product_grid.cpp ${_order_dir}/product_grid.h
  ${_order_dir}/product_card.cpp ${_order_dir}/product_card.h
  ${_order_dir}/item_options_dialog.cpp ${_order_dir}/item_options_dialog.h
  ${_order_dir}/cart_panel.cpp ${_order_dir}/cart_panel.h
  ${_order_dir}/cart_item_tile.cpp ${_order_dir}/cart_item_tile.h
  ${_order_dir}/cart_totals.cpp ${_order_dir}/cart_totals.h
  ${_order_dir}/hold_order_dialog.cpp ${_order_dir}/hold_order_dialog.h)
