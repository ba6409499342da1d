# The tree-list benchmark drives a real control: it links the widget library (and wx).
if(TARGET TreeListBench AND TARGET widgets)
  ax_find_wx()
  target_link_libraries(TreeListBench PRIVATE widgets)
endif()
