#pragma once

void RunMainLoop();
void StepMascotMenu();
void DispatchEvent();
