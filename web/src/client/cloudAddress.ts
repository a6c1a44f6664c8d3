// Base address of the cloud service used where the page builds addresses on
// its own (the previews outside the desktop shell). The desktop build gets the
// real address from the native side.
export const CLOUD_BASE_URL = 'https://cloud.orvane.example';

export const SAMPLE_DATA_DIR = 'C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu';
export const SAMPLE_SERVER_PATH = `${SAMPLE_DATA_DIR}\\bin\\OrvaneTorlu.McpServer.exe`;
export const SAMPLE_DATABASE_PATH = `${SAMPLE_DATA_DIR}\\torlu.db`;
