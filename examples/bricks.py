#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""A small game of paddle and bricks, drawn with the shapes (bricks.c in
Python): the mouse, or Left and Right (A and D), moves the paddle; a click
or Space serves; F11 or Alt+Enter switches to full screen and back, and the
window can be sized. Esc or the window's Close quits. Until the mouse or a
key moves, the paddle plays by itself.
"""
import random
import sys

import zelv
from zelv import EventType, Key

W, H = 320, 240  # the picture, scaled up by the window
COLS, ROWS, BRICK_W, BRICK_H, WALL_X, WALL_Y = 10, 5, 30, 10, 10, 30
PADDLE_W, PADDLE_H, PADDLE_Y, STEP, BALL_R, BALLS, ONE = 40, 7, 220, 4, 3, 3, 16


class Game:
    def __init__(self):
        self.paddle, self.balls, self.score = (W - PADDLE_W) // 2, BALLS, 0
        self.served, self.player = False, None  # player: "keys" or "mouse" once one moves
        self.x = self.y = self.vx = self.vy = 0  # the ball, in 1/16 pixel
        self.new_wall()

    def new_wall(self):
        self.bricks = {(c, r) for c in range(COLS) for r in range(ROWS)}

    def serve(self):
        self.served = True
        self.vx, self.vy = random.choice((1, -1)) * random.randrange(12, 24), -36

    def hit(self, px, py):
        """Knocks out the brick at (px, py), if one stands there."""
        brick = ((px - WALL_X) // BRICK_W, (py - WALL_Y) // BRICK_H)
        if px < WALL_X or py < WALL_Y or brick not in self.bricks:
            return False
        self.bricks.discard(brick)
        self.score += 10
        return True

    def step(self, window):
        if self.player == "mouse":
            self.paddle = window.mouse[0] - PADDLE_W // 2  # picture pixels, at any size
        elif self.player == "keys":
            self.paddle += STEP * ((window.key_down(Key.RIGHT) or window.key_down(Key.D)) -
                                   (window.key_down(Key.LEFT) or window.key_down(Key.A)))
        else:
            aim = self.x // ONE - PADDLE_W // 2 + (6 if self.vx > 0 else -6)
            self.paddle += STEP if aim > self.paddle else -STEP if aim < self.paddle else 0
        self.paddle = min(max(self.paddle, 0), W - PADDLE_W)
        if not self.served:  # the ball rides on the paddle
            self.x, self.y = (self.paddle + PADDLE_W // 2) * ONE, (PADDLE_Y - BALL_R - 1) * ONE
            if self.player:
                return
            self.serve()
        # Across, then down, each undone and turned back where it hits.
        self.x += self.vx
        px, py = self.x // ONE, self.y // ONE
        if not BALL_R <= px < W - BALL_R or self.hit(px + (BALL_R if self.vx > 0 else -BALL_R), py):
            self.x -= self.vx
            self.vx = -self.vx
        self.y += self.vy
        qx, qy = self.x // ONE, self.y // ONE
        if qy < BALL_R or self.hit(qx, qy + (BALL_R if self.vy > 0 else -BALL_R)):
            self.y -= self.vy
            self.vy = -self.vy
        # The paddle sends the ball back, steeper towards its ends.
        if self.vy > 0 and PADDLE_Y <= qy + BALL_R and qy < PADDLE_Y + PADDLE_H and \
                self.paddle - BALL_R <= qx < self.paddle + PADDLE_W + BALL_R:
            self.vy = -self.vy
            self.vx = (qx - (self.paddle + PADDLE_W // 2)) * 2
        if qy - BALL_R >= H:  # lost
            self.served = False
            self.balls -= 1
            if self.balls == 0:
                self.balls, self.score = BALLS, 0
                self.new_wall()
        if not self.bricks:
            self.new_wall()
            self.served = False

    def draw(self, screen, c):
        screen.fill(c["background"])
        for col, row in self.bricks:
            x, y = WALL_X + col * BRICK_W, WALL_Y + row * BRICK_H
            screen.fill_rect(x, y, BRICK_W, BRICK_H, c["rows"][row])
            screen.rect(x, y, BRICK_W, BRICK_H, c["background"])  # the joints
        r = PADDLE_H // 2  # the paddle, rounded at both ends
        screen.fill_rect(self.paddle + r, PADDLE_Y, PADDLE_W - 2 * r, PADDLE_H, c["white"])
        screen.fill_circle(self.paddle + r, PADDLE_Y + r, r, c["white"])
        screen.fill_circle(self.paddle + PADDLE_W - 1 - r, PADDLE_Y + r, r, c["white"])
        x, y = self.x // ONE, self.y // ONE
        screen.fill_circle(x, y, BALL_R, c["yellow"])
        if not self.served:  # where Space sends it
            screen.line(x, y, x + 12, y - 20, c["grey"])
        screen.line(0, WALL_Y - 4, W - 1, WALL_Y - 4, c["grey"])
        screen.draw_text(6, 6, f"Score {self.score}", c["white"], size=14)
        for i in range(self.balls):
            screen.fill_circle(W - 10 - 10 * i, 13, BALL_R, c["yellow"])


try:
    window = zelv.Window("Bricks", W, H, resizable=True, frame_rate=60)
except zelv.ZelvError as error:
    sys.exit(f"bricks: {error.detail or error}")
with window:
    # The shapes take palette indices: the colours matched once.
    match = window.color_match
    colours = {"rows": [match(rgb) for rgb in ((255, 0, 0), (255, 153, 0), (255, 255, 0),
                                               (0, 255, 0), (0, 255, 255))],
               "background": match((0, 0, 128)), "white": match((255, 255, 255)),
               "grey": match((128, 128, 128)), "yellow": match((255, 255, 153))}
    random.seed(25)
    game = Game()
    window.show_cursor(False)  # the paddle is the pointer
    while not window.quit_requested and not window.key_down(Key.ESCAPE):
        for event in window.events():
            if event.type is EventType.MOUSE_MOTION:
                game.player = "mouse"
            elif event.type is EventType.BUTTON_DOWN and event.button is zelv.Button.LEFT:
                game.player = "mouse"
                if not game.served:
                    game.serve()
            elif event.type is EventType.KEY_DOWN and event.key is Key.F11:
                window.fullscreen = not window.fullscreen
            elif event.type is EventType.KEY_DOWN and event.key not in (Key.ESCAPE, Key.ALT,
                                                                        Key.ENTER):
                game.player = "keys"
                if event.key is Key.SPACE and not game.served:
                    game.serve()
        game.step(window)
        game.draw(window.screen, colours)
        window.update()  # waits for its sixtieth of a second
