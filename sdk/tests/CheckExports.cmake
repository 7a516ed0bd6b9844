# The shared library's dynamic symbols: only the exported interface, and at least its frame.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DynamicSymbols.cmake)
kesto_dynamic_symbols(${LIBRARY} names)
foreach(name ${names})
  if(NOT name MATCHES "^(QZ[A-Za-z0-9_]+|FireEvent)$")
    message(FATAL_ERROR "exported but not part of the interface: ${name}")
  endif()
endforeach()
foreach(required QZOpen QZClose QZGetLastError QZMeasureStop QZRequest QZLEDIndicator QZGetKeyState QZGetTimertick
                 QZOneShotFastADC QZOneShotFastADCEx QZOneShotFastADCEx2 FireEvent QZDetectSensor QZRecognizeSensor
                 QZOneshot QZOneshot_AnD QZReadData_GPS
                 QZGetMultiSamplingFreq QZMeasureStart QZMeasureStart_Triger QZMeasureRead QZConvertA2D)
  if(NOT required IN_LIST names)
    message(FATAL_ERROR "not exported: ${required}")
  endif()
endforeach()
message(STATUS "exports: ${names}")
