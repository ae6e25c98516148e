#pragma once

#include "ofColor.h"
#include "ofConstants.h"

// These act on the current window's renderer; without one they do nothing.

// Background grey level and alpha: stored for every frame's clear, and the
// colour and depth buffers are cleared with it at once.
void ofBackground(int brightness, int alpha = 255);
void ofBackground(int r, int g, int b, int a = 255);
ofColor ofGetBackgroundColor();

void ofSetRectMode(ofRectMode mode);
ofRectMode ofGetRectMode();

// Components 0..255, passed on as fractions without clamping.
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetColor(int gray);

void ofDrawRectangle(float x, float y, float w, float h);
