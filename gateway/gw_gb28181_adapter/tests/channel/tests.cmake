# Tests and fuzz target of the channel object and its media
# sessions (included by the adapter's CMakeLists.txt).
set(_gbchan_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/channel)
kep_add_test(gw_gb28181_channel_tests
  SOURCES ${_gbchan_dir}/vuz_t28181_lens_ptz_test.cpp ${_gbchan_dir}/vuz_t28181_lens_preset_test.cpp
    ${_gbchan_dir}/vuz_t28181_stream_sipp_test.cpp ${_gbchan_dir}/vuz_t28181_audio_test.cpp
    ${_gbchan_dir}/vuz_t28181_snapshot_test.cpp ${_gbchan_dir}/vuz_t28181_lens_config_test.cpp
    ${_gbchan_dir}/vuz_t28181_lens_orphan_test.cpp ${_gbchan_dir}/vuz_t28181_session_test.cpp
    ${_gbchan_dir}/vuz_t28181_upload_answer_test.cpp
  LIBS gw_gb28181_adapter kep_process_testsupport fw_base)
if(KEP_BUILD_TESTS)
  target_include_directories(gw_gb28181_channel_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/platform/libsipcore/tests ${CMAKE_CURRENT_SOURCE_DIR}/tests ${_gbchan_dir}
    ${PROJECT_SOURCE_DIR}/gateway/gw_common/tests/adapter)
  target_compile_definitions(gw_gb28181_channel_tests PRIVATE
    GB_CHANNEL_SIPP_DIR="${_gbchan_dir}/sipp"
    GB_SIPP_PROGRAM="${SIPP_PROGRAM}")
endif()

kep_add_fuzzer(gb28181_channel_answer_fuzz
  SOURCES ${_gbchan_dir}/fuzz/channel_answer_fuzz.cpp
  LIBS gw_gb28181_adapter
  CORPUS ${_gbchan_dir}/fuzz/corpus)
