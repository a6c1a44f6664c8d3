/** The frame's thread handlers that the canvas cards call. */
export interface ThreadActions {
  onInspectThread(threadId: string): Promise<void>;
  onResumeThread(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onSnoozeThread(threadId: string, hours: number): Promise<void>;
  onMarkDone(threadId: string): Promise<void>;
}
