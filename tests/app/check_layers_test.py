#!/usr/bin/env python3
"""scripts/check-layers.py on small source trees: every upward include and
link edge is named with its file, line and the two layers, and nothing
else is."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers.py')


def check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return run.returncode, [line for line in run.stdout.splitlines() if ':' in line]


# Every include below names a header of the tree, so it counts.
HEADERS = {path: '#pragma once\n' for path in (
    'Utils/Web.h', 'refdata/Sun.h', 'contest/statistic/Stat.h', 'contest/Rules.h', 'logstore/Log.h',
    'online/Web.h', 'ui/Form.h', 'app/Wiring.h')}


class CheckLayers(unittest.TestCase):
    def test_edges_down_the_order_pass(self):
        code, problems = check({
            **HEADERS,
            'refdata/Sun.cpp': '#include "refdata/Sun.h"\n#include "Utils/Web.h"\n#include <QString>\n',
            # The statistic sits below the log store, the rest of contest above it.
            'logstore/Log.cpp': '#include "contest/statistic/Stat.h"\n',
            'contest/Rules.cpp': '#include "logstore/Log.h"\n#include "online/Web.h"\n',
            # The program mains, tests and benchmarks see everything.
            'app/Zelqo3.cpp': '#include "ui/Form.h"\n',
            'spotserver/Relay.cpp': '#include "ui/Form.h"\n',
            'tests/refdata/SunTest.cpp': '#include "ui/Form.h"\n',
            'bench/SunBench.cpp': '#include "app/Wiring.h"\n',
            # Includes that name no file of the tree are generated or system headers.
            'refdata/gui/Map.cpp': '#include "ui_Map.h"\n#include "ui/Missing.h"\n',
            'contest/CMakeLists.txt': 'zelqo_library(zelqo_statistic DIRS statistic LIBS zelqo_refdata)\n'
                                      'zelqo_library(zelqo_contest DIRS . LIBS zelqo_logstore zelqo_statistic)\n'
                                      '# zelqo_contest_gui is not written yet: zelqo_ui\n',
            'logstore/CMakeLists.txt': 'zelqo_library(zelqo_logstore DIRS . LIBS zelqo_statistic)\n',
            'refdata/CMakeLists.txt': 'zelqo_library(zelqo_refdata DIRS . LIBS zelqo_utils Qt6::Core)\n',
            'Utils/CMakeLists.txt': 'zelqo_library(zelqo_utils DIRS . LIBS CURL::libcurl)\n',
            'online/CMakeLists.txt': 'zelqo_library(zelqo_online DIRS . LIBS zelqo_utils)\n',
            'ui/CMakeLists.txt': 'add_library(zelqo_ui STATIC x.cpp)\n',
            'app/CMakeLists.txt': 'add_library(zelqo_app STATIC x.cpp)\n'
                                  'target_link_libraries(zelqo_app PUBLIC zelqo_ui)\n',
            'spotserver/CMakeLists.txt': 'target_link_libraries(zelqo_spotserver PUBLIC zelqo_ui)\n',
        })
        self.assertEqual(problems, [])
        self.assertEqual(code, 0)

    def test_every_upward_edge_is_named(self):
        code, problems = check({
            **HEADERS,
            'refdata/Sun.cpp': '#include "refdata/Sun.h"\n\n#include "online/Web.h"\n',
            # The statistic is below the rest of its folder.
            'contest/statistic/Stat.cpp': '#include "contest/Rules.h"\n',
            'contest/gui/Form.h': '#pragma once\n  #  include "ui/Form.h"\n',
            'ui/Form.cpp': '#include "app/Wiring.h"\n',
            'contest/CMakeLists.txt': 'zelqo_library(zelqo_statistic DIRS statistic LIBS zelqo_logstore)\n'
                                      'zelqo_library(zelqo_contest DIRS . LIBS zelqo_logstore)\n'
                                      'zelqo_library(zelqo_contest_gui DIRS gui LIBS zelqo_contest\n'
                                      '  $<TARGET_NAME_IF_EXISTS:zelqo_ui_gui> Qt6::Widgets)\n',
            'logstore/CMakeLists.txt': 'zelqo_library(zelqo_logstore DIRS . LIBS zelqo_statistic)\n',
            'refdata/CMakeLists.txt': '# The sun.\nzelqo_library(zelqo_refdata DIRS . LIBS zelqo_utils)\n'
                                      'target_link_libraries(zelqo_refdata PUBLIC zelqo_online)\n',
            'online/CMakeLists.txt': 'zelqo_library(zelqo_online DIRS . LIBS zelqo_utils)\n',
            'ui/CMakeLists.txt': 'add_library(zelqo_ui STATIC x.cpp)\n'
                                 'zelqo_library(zelqo_ui_gui DIRS gui LIBS zelqo_ui)\n'
                                 'target_link_libraries(zelqo_ui PUBLIC zelqo_app)\n',
            'app/CMakeLists.txt': 'add_library(zelqo_app STATIC x.cpp)\n',
        })
        self.assertEqual(sorted(problems), sorted([
            'refdata/Sun.cpp:3: includes online/Web.h: refdata may not use online, a higher layer',
            'contest/statistic/Stat.cpp:1: includes contest/Rules.h: contest/statistic may not use contest, '
            'a higher layer',
            'contest/gui/Form.h:2: includes ui/Form.h: contest may not use ui, a higher layer',
            'ui/Form.cpp:1: includes app/Wiring.h: ui may not use a program, a higher layer',
            'contest/CMakeLists.txt:1: zelqo_statistic links zelqo_logstore: contest/statistic may not use '
            'logstore, a higher layer',
            'contest/CMakeLists.txt:3: zelqo_contest_gui links zelqo_ui_gui: contest may not use ui, a higher layer',
            'refdata/CMakeLists.txt:3: zelqo_refdata links zelqo_online: refdata may not use online, a higher layer',
            'ui/CMakeLists.txt:3: zelqo_ui links zelqo_app: ui may not use a program, a higher layer',
        ]))
        self.assertEqual(code, 1)


if __name__ == '__main__':
    unittest.main()
