# The texts the main program finds beside itself: the language INI files in bin/lang/, the
# program's Qt translations built from their sources, and Qt's own translations of the three
# interface languages (with the module catalogues they refer to).
get_target_property(corvane_qmake Qt5::qmake IMPORTED_LOCATION)
get_filename_component(corvane_qt_bin ${corvane_qmake} DIRECTORY)
find_program(CORVANE_LRELEASE NAMES lrelease HINTS ${corvane_qt_bin} NO_DEFAULT_PATH)
find_program(CORVANE_LRELEASE NAMES lrelease-qt5 lrelease REQUIRED)

# The translations lie beside the programs and beside the tests, whose windows load them the same way.
set(corvane_translation_folders ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_BINARY_DIR}/tests)
set(corvane_qm_files)
foreach(language en zh tw)
  set(ts ${CMAKE_CURRENT_LIST_DIR}/translations/corvane_${language}.ts)
  foreach(folder ${corvane_translation_folders})
    set(qm ${folder}/corvane_${language}.qm)
    add_custom_command(OUTPUT ${qm} COMMAND ${CORVANE_LRELEASE} -silent ${ts} -qm ${qm} DEPENDS ${ts} VERBATIM)
    list(APPEND corvane_qm_files ${qm})
  endforeach()
endforeach()

file(GLOB corvane_lang_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ini/*.ini)
set(corvane_lang_outputs)
foreach(lang_file ${corvane_lang_files})
  get_filename_component(lang_name ${lang_file} NAME)
  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/lang/${lang_name})
  add_custom_command(OUTPUT ${output} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${lang_file} ${output}
                     DEPENDS ${lang_file} VERBATIM)
  list(APPEND corvane_lang_outputs ${output})
endforeach()

execute_process(COMMAND ${corvane_qmake} -query QT_INSTALL_TRANSLATIONS
                OUTPUT_VARIABLE corvane_qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE)
set(corvane_qt_qm_outputs)
foreach(locale en zh_CN zh_TW)
  foreach(catalogue qt qtbase qtmultimedia qtscript qtxmlpatterns)
    set(qm ${corvane_qt_translations}/${catalogue}_${locale}.qm)
    if(EXISTS ${qm})
      foreach(folder ${corvane_translation_folders})
        set(output ${folder}/${catalogue}_${locale}.qm)
        add_custom_command(OUTPUT ${output} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qm} ${output}
                           DEPENDS ${qm} VERBATIM)
        list(APPEND corvane_qt_qm_outputs ${output})
      endforeach()
    endif()
  endforeach()
  if(NOT EXISTS ${corvane_qt_translations}/qt_${locale}.qm)
    message(WARNING "Qt's translation qt_${locale}.qm is missing (package qttranslations5-l10n)")
  endif()
endforeach()

add_custom_target(corvane_texts ALL DEPENDS ${corvane_qm_files} ${corvane_lang_outputs} ${corvane_qt_qm_outputs})
if(TARGET corvane_core_tests)
  add_dependencies(corvane_core_tests corvane_texts)
endif()

# Every text the sources mark has a finished translation (scripts/update-translations.sh
# regenerates the translation sources).
if(CORVANE_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME corvane_core_translations
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../tests/test_translations.py
                   --lrelease ${CORVANE_LRELEASE})
  set_tests_properties(corvane_core_translations PROPERTIES TIMEOUT 120 LABELS corvane_core)
endif()
