#!/usr/bin/python3
"""The office helper's watch of shows, on a stand-in for the office's desktop: a fault of the moment
(a deck closed while the decks were listed) leaves the watch running, and only an office that no
longer answers ends it, with the end of the show it watched said once. A request that meets the
bridge's end is answered as a lost office. The decks are listed once between the office's document
events, and a deck closed before its event came is looked up afresh rather than taken for a lost
office. The watch and the requests call the office one at a time. A move to the next slide is answered once the office says that slide is shown, whichever
way it says so, and never held for a word that does not come.

Usage: test_impress_bridge_watch.py <folder of impress_bridge.py>; needs python3-uno."""

import io
import json
import os
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tests", "support"))

import impress_bridge  # noqa: E402
import waiting  # noqa: E402

WAIT_S = 10.0


class Controller:
    def addSlideShowListener(self, listener):
        pass

    def getCurrentSlideIndex(self):
        return 0


class Presentation:
    def __init__(self):
        self.controller = Controller()

    def isRunning(self):
        return True

    def getController(self):
        return self.controller


class Deck:
    def __init__(self):
        self.presentation = Presentation()

    def supportsService(self, name):
        return name == "com.sun.star.presentation.PresentationDocument"

    def getCurrentController(self):
        return object()

    def getPresentation(self):
        return self.presentation


class Enumeration:
    def __init__(self, items):
        self.items = list(items)

    def hasMoreElements(self):
        return bool(self.items)

    def nextElement(self):
        return self.items.pop(0)


class Components:
    def __init__(self, decks):
        self.decks = decks

    def createEnumeration(self):
        return Enumeration(self.decks)


class Desktop:
    """Answers with the decks it holds; `faults` calls fail first, and all fail once `gone`."""

    def __init__(self, decks, faults=0):
        self.decks = decks
        self.faults = faults
        self.gone = False
        self.listings = 0

    def getCurrentComponent(self):
        return self.decks[0] if self.decks else None

    def getComponents(self):
        self.listings += 1
        if self.gone:
            raise RuntimeError("the bridge is disposed")
        if self.faults > 0:
            self.faults -= 1
            raise RuntimeError("a deck was disposed meanwhile")
        return Components(self.decks)


class WatchTest(unittest.TestCase):
    def setUp(self):
        self.events = []
        self.emit = impress_bridge.emit
        impress_bridge.emit = lambda message: self.events.append(message.get("event"))

    def tearDown(self):
        impress_bridge.emit = self.emit

    def test_a_passing_fault_leaves_the_watch_running_and_a_lost_office_ends_the_show_once(self):
        desktop = Desktop([Deck()], faults=1)
        office = impress_bridge.Office(None, desktop)
        watch = threading.Thread(target=office.watch, daemon=True)
        watch.start()
        self.assertTrue(waiting.wait_until(lambda: impress_bridge.EVENT_BEGIN in self.events, WAIT_S, 0.02),
                        f"the show was not seen after a passing fault: {self.events}")
        self.assertTrue(watch.is_alive())

        desktop.gone = True
        watch.join(WAIT_S)
        self.assertFalse(watch.is_alive(), "the watch goes on without an office")
        self.assertEqual(self.events.count(impress_bridge.EVENT_END), 1, self.events)
        self.assertEqual(self.events[-1], impress_bridge.EVENT_END)


class ClosedDeck(Deck):
    """A deck the teacher closed: every call on it fails as on a disposed object."""

    def isModified(self):
        raise impress_bridge.UnoRuntimeError("the deck is disposed", None)


class SavedDeck(Deck):
    def isModified(self):
        return False


class Broadcaster:
    def __init__(self):
        self.listeners = []

    def addDocumentEventListener(self, listener):
        self.listeners.append(listener)


class Context:
    def __init__(self):
        self.broadcaster = Broadcaster()

    def getValueByName(self, name):
        assert name == "/singletons/com.sun.star.frame.theGlobalEventBroadcaster", name
        return self.broadcaster


def served(office, *requests):
    """The answers of the helper's loop to the requests."""
    answers = []
    emit, stdin = impress_bridge.emit, sys.stdin
    impress_bridge.emit = answers.append
    sys.stdin = io.StringIO("".join(json.dumps(request) + "\n" for request in requests))
    try:
        impress_bridge.serve(office)
    finally:
        impress_bridge.emit, sys.stdin = emit, stdin
    return answers


def request(number, kind, dispid, doc=0):
    return {"id": number, "ref": {"t": kind, "doc": doc, "slide": 0, "item": 0}, "dispid": dispid, "kind": "get"}


class DocumentsTest(unittest.TestCase):
    def setUp(self):
        self.context = Context()
        self.desktop = Desktop([SavedDeck()])
        self.office = impress_bridge.Office(self.context, self.desktop)
        self.office.follow_documents()
        self.lost = []
        self.office.office_lost = lambda: self.lost.append(True)

    def test_the_decks_are_listed_again_only_after_a_document_event(self):
        count = request(1, "app", impress_bridge.APP_PRESENTATIONS)
        active = request(2, "app", impress_bridge.APP_ACTIVE_PRESENTATION)
        answers = served(self.office, count, active, count)
        self.assertEqual([a.get("value") for a in answers],
                         [impress_bridge.ref("count", item=1), impress_bridge.ref("pres", 1),
                          impress_bridge.ref("count", item=1)])
        self.assertEqual(self.desktop.listings, 1)

        # A second deck opens: the office says so, and the next request sees it.
        self.desktop.decks = self.desktop.decks + [SavedDeck()]
        (listener,) = self.context.broadcaster.listeners
        listener.documentEventOccured(object())
        self.assertEqual(served(self.office, count)[0]["value"], impress_bridge.ref("count", item=2))
        self.assertEqual(self.desktop.listings, 2)

    def test_a_deck_closed_before_its_event_is_looked_up_afresh(self):
        self.desktop.decks = [ClosedDeck()]
        served(self.office, request(1, "app", impress_bridge.APP_PRESENTATIONS))
        # The teacher closes it and opens another; the office's events are still on their way.
        self.desktop.decks = [SavedDeck()]
        answers = served(self.office, request(3, "pres", impress_bridge.PRES_SAVED, doc=1))
        self.assertEqual(answers, [{"id": 3, "value": {"i": -1}}])
        self.assertEqual(self.lost, [])


def held_by_caller(lock):
    """Whether the calling thread holds the re-entrant `lock`: no other thread can take it, and this
    one can."""
    others = []

    def take():
        if lock.acquire(blocking=False):
            lock.release()
            others.append(True)

    probe = threading.Thread(target=take)
    probe.start()
    probe.join()
    if others or not lock.acquire(blocking=False):
        return False
    lock.release()
    return True


class Watched:
    """Stands in for an office object as the UNO binding hands it out: each call says whether its
    caller held the helper's lock, and what a call returns is watched too (one stand-in per object,
    so that comparisons hold)."""

    def __init__(self, target, record, known=None):
        self._target, self._record = target, record
        self._known = {} if known is None else known

    def __getattr__(self, name):
        member = getattr(self._target, name)
        if not callable(member):
            return member

        def call(*args):
            self._record(name)
            result = member(*args)
            if result is None or isinstance(result, (bool, int, float, str)):
                return result
            return self._known.setdefault(id(result), Watched(result, self._record, self._known))

        return call

    def __setattr__(self, name, value):
        if name.startswith("_"):
            super().__setattr__(name, value)
        else:
            setattr(self._target, name, value)


class OneThreadTest(unittest.TestCase):
    def test_the_office_is_called_by_one_thread_at_a_time(self):
        # The watch looks at the office at once, just as the first requests come. The UNO binding
        # does not bear two threads looking at a new object's members together: the second found
        # none, and the deck open for minutes was left out of the first start ("no presentation").
        desktop = Desktop([SavedDeck()])
        context = Context()
        office = impress_bridge.Office(context, None)
        calls = []
        lock = threading.Lock()

        def record(name):
            held = held_by_caller(office.lock)
            with lock:
                calls.append((name, held, threading.current_thread().name))

        office.desktop = Watched(desktop, record)
        office.follow_documents()
        said = []
        emit = impress_bridge.emit
        impress_bridge.emit = said.append
        try:
            watch = threading.Thread(target=office.watch, name="watch", daemon=True)
            watch.start()
            requests = [request(1, "app", impress_bridge.APP_PRESENTATIONS),
                        request(2, "app", impress_bridge.APP_ACTIVE_PRESENTATION),
                        request(3, "pres", impress_bridge.PRES_SAVED, doc=1),
                        request(4, "app", impress_bridge.APP_SLIDE_SHOW_WINDOWS)]
            sys.stdin, stdin = io.StringIO("".join(json.dumps(r) + "\n" for r in requests)), sys.stdin
            try:
                impress_bridge.serve(office)
            finally:
                sys.stdin = stdin
            self.assertTrue(waiting.wait_until(lambda: {"event": impress_bridge.EVENT_BEGIN} in said, WAIT_S, 0.02),
                            f"the watch did not see the show: {said}")
            # The office goes; its last document event comes first.
            desktop.gone = True
            (listener,) = context.broadcaster.listeners
            listener.disposing(object())
            watch.join(WAIT_S)
            self.assertFalse(watch.is_alive(), "the watch goes on without an office")
        finally:
            impress_bridge.emit = emit
        answers = [message for message in said if "id" in message]
        self.assertEqual([answer.get("value") for answer in answers],
                         [impress_bridge.ref("count", item=1), impress_bridge.ref("pres", 1), {"i": -1},
                          impress_bridge.ref("count", item=1)])
        self.assertEqual({thread for _, _, thread in calls}, {"watch", threading.current_thread().name})
        self.assertEqual([(name, thread) for name, held, thread in calls if not held], [],
                         "calls into the office made without the helper's lock")


class SteppingController(Controller):
    """A show of five slides; each move is said to the test through `moved`."""

    def __init__(self):
        self.index = 0
        self.moved = threading.Event()

    def getSlideCount(self):
        return 5

    def getCurrentSlideIndex(self):
        return self.index

    def gotoNextSlide(self):
        self.index += 1
        self.moved.set()


class MoveTest(unittest.TestCase):
    def test_the_next_slide_is_answered_once_the_office_shows_it(self):
        # What the office says once the new slide is painted: the end of its transition; the start
        # of a transition it does not have and the end of its animations; nothing, for a slide
        # whose animation waits for a click. The answer never waits for a transition's end that
        # does not come: if none came within STALL_S, the stand-in says it after all, late.
        stall_s = 1.5
        for name, says in (("transition", ["slideTransitionEnded"]),
                           ("no transition", ["slideTransitionStarted", "slideAnimationsEnded"]),
                           ("a click awaited", [])):
            with self.subTest(name):
                deck = Deck()
                controller = deck.presentation.controller = SteppingController()
                office = impress_bridge.Office(None, Desktop([deck]))
                shown = []
                answered_after = []
                answered = threading.Event()

                def office_shows_the_slide():
                    # The office paints the new slide some time after the move, then says so.
                    if controller.moved.wait(WAIT_S):
                        shown.append(True)
                        for event in says:
                            getattr(office.listener, event)()
                        if not answered.wait(stall_s):
                            shown.append("stalled")
                            office.listener.slideTransitionEnded()

                def emit(message):
                    answered_after.append(list(shown))
                    answered.set()

                painter = threading.Thread(target=office_shows_the_slide)
                painter.start()
                emit_before, stdin = impress_bridge.emit, sys.stdin
                impress_bridge.emit = emit
                sys.stdin = io.StringIO(json.dumps({"id": 1, "ref": {"t": "view", "doc": 1, "slide": 0, "item": 0},
                                                    "dispid": impress_bridge.VIEW_NEXT, "kind": "call"}) + "\n")
                try:
                    impress_bridge.serve(office)
                finally:
                    impress_bridge.emit, sys.stdin = emit_before, stdin
                painter.join(WAIT_S)
                self.assertEqual(controller.index, 1)
                self.assertEqual(answered_after, [[True]], "the answer came before the slide was shown, or stalled")


class BridgeDisposed(impress_bridge.UnoRuntimeError):
    """As the bridge raises it for its own end: no Message member to read."""

    def __getattr__(self, name):
        raise AttributeError(name)


class LostOffice:
    def __init__(self):
        self.lock = threading.Lock()
        self.lost = 0

    def invoke(self, ref, dispid, kind, args):
        raise BridgeDisposed("Binary URP bridge disposed during call", None)

    def office_lost(self):
        self.lost += 1

    def forget_documents(self):
        return False


class ServeTest(unittest.TestCase):
    def test_a_request_that_meets_the_bridges_end_is_answered_as_a_lost_office(self):
        answers = []
        emit, stdin = impress_bridge.emit, sys.stdin
        impress_bridge.emit = answers.append
        sys.stdin = io.StringIO('{"id": 7, "ref": 0, "dispid": 1, "kind": "get", "args": []}\n')
        office = LostOffice()
        try:
            impress_bridge.serve(office)
        finally:
            impress_bridge.emit, sys.stdin = emit, stdin
        self.assertEqual(office.lost, 1)
        self.assertEqual(answers, [{"id": 7, "error": [impress_bridge.E_DISCONNECTED,
                                                       "Binary URP bridge disposed during call"]}])


if __name__ == "__main__":
    unittest.main()
