# The platform's store-review services open their page with Qt Gui's URL opener.
target_link_libraries(skarnelio_platform PRIVATE Qt6::Gui)
