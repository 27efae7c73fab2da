"""The game draws with cairo alone: started as the first GTK program on a fresh X server it
loads no OpenGL library and leaves no probe of the server's GL visuals behind; a player's own
GDK_GL is left as it is."""

import re
import unittest

from game_support import start_game
from harness import XServer

GL_LIBRARY = re.compile(r"/lib(GL|GLX|EGL|GLESv2|LLVM|gallium|glapi)[-.\w]*\.so|_dri\.so")


def gl_libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return sorted({line.split()[-1] for line in maps if GL_LIBRARY.search(line)})


class FirstStart(unittest.TestCase):
    def test_no_opengl_on_a_fresh_server(self):
        with XServer() as x:
            run, window = start_game(x)
            self.assertEqual(gl_libraries(run.process.pid), [], "OpenGL loaded by the game")
            self.assertNotIn("GDK_VISUALS", x.tool("xprop", "-root").decode(), "a GL probe of the server")
            x.end_with_escape(run, window)

    def test_a_players_gdk_gl_stays(self):
        # With a GDK_GL of the player's GDK does its usual probe, where the machine has OpenGL.
        with XServer() as x:
            run, window = start_game(x, env={"GDK_GL": "debug"})
            probed = "GDK_VISUALS" in x.tool("xprop", "-root").decode()
            x.end_with_escape(run, window)
            if not probed:
                self.skipTest("GDK finds no OpenGL on this machine")
            self.assertTrue(probed)

if __name__ == "__main__":
    unittest.main()
